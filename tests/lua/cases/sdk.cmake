# The platform bridge through the real program.
# Expansion files of a headless Android run: read from the packaged content folder.
lua_case(sdk_expansion_android
  ARGS --platform android --fail-on-error -- sdk_expansion
  EXPECT "zipPath:file:///[^\n]*/StreamingAssets/main.expansion.zip" "${PASSED} sdk_expansion"
  FORBID "file://file:" "not found !")

# The SDK road: answers of a scripted Java side (Android) and of the editor variant reach the
# scripts' callback in their frames; SDKListener passes its message on.
lua_case(sdk_road_android
  ARGS --platform android --sdk-scenario ${LUA_TESTS}/harness/sdk-road-scenario.json --fail-on-error -- sdk_road android
  EXPECT "SDKCallBack" "Android_onBannerClicked" "${PASSED} sdk_road"
  FORBID "CHECK FAILED")
lua_case(sdk_road_editor
  ARGS --editor --fail-on-error -- sdk_road editor
  EXPECT "_ShowRewardedVideoAd" "${PASSED} sdk_road"
  FORBID "CHECK FAILED")
# A bad scenario file is refused before the game starts, naming the file and the entry.
lua_case(sdk_scenario_bad
  EXIT 2
  ARGS --platform android --sdk-scenario ${LUA_TESTS}/harness/sdk-scenario-bad.json -- sdk_road android
  EXPECT "--sdk-scenario: [^\n]*sdk-scenario-bad.json: answers\\[1\\]\\.replies\\[0\\]\\.frames"
  FORBID "InitLuaEngine!")
