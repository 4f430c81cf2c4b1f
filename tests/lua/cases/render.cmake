# Cameras, camera canvases and GameHelper's rendering operations from scripts.
lua_case(rd_camera
  ARGS --editor --fail-on-error -- rd_camera
  EXPECT "${PASSED} rd_camera"
  FORBID "CHECK FAILED")
