# The platform bridge through the real program.
# Expansion files of a headless Android run: read from the packaged content folder.
lua_case(sdk_expansion_android
  ARGS --platform android --fail-on-error -- sdk_expansion
  EXPECT "zipPath:file:///[^\n]*/StreamingAssets/main.expansion.zip" "${PASSED} sdk_expansion"
  FORBID "file://file:" "not found !")
