# Actors from scripts: the crowd simulator's calls and results.
lua_case(ac_rvo
  ARGS --editor --fail-on-error -- ac_rvo
  EXPECT "${PASSED} ac_rvo"
  FORBID "CHECK FAILED")
lua_case(ac_units
  ARGS --editor --fail-on-error -- ac_units
  EXPECT "${PASSED} ac_units"
  FORBID "CHECK FAILED")
lua_case(ac_role
  ARGS --editor --fail-on-error -- ac_role
  EXPECT "${PASSED} ac_role"
  FORBID "CHECK FAILED")
lua_case(ac_camera
  ARGS --editor --fail-on-error -- ac_camera
  EXPECT "${PASSED} ac_camera"
  FORBID "CHECK FAILED")
