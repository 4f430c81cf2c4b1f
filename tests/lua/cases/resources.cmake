# Storage roots, enciphered saves, file helpers and pools through the real program.
lua_case(rs_storage_android
  ARGS --platform android --fail-on-error -- rs_storage android
  EXPECT "${PASSED} rs_storage")
lua_case(rs_storage_desktop
  ARGS --platform desktop --fail-on-error -- rs_storage desktop
  EXPECT "${PASSED} rs_storage")
