# Engine objects seen from scripts: transforms (Euler angles as set, world scale, LookAt).
lua_case(en_transform
  ARGS --editor --fail-on-error -- en_transform
  EXPECT "${PASSED} en_transform"
  FORBID "CHECK FAILED")
