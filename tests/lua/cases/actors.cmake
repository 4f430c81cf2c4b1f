# Actors from scripts: the crowd simulator's calls and results.
lua_case(ac_rvo
  ARGS --editor --fail-on-error -- ac_rvo
  EXPECT "${PASSED} ac_rvo"
  FORBID "CHECK FAILED")
