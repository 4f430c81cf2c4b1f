# A button built from script where the scripted pointer then clicks.
lua_case(ptr_click
  ARGS --editor --clicks 30:300,400 --fail-on-error -- ptr_click 30 300 400
  EXPECT "${PASSED} ptr_click"
  FORBID "CHECK FAILED")
# A bad click entry stops the run before the game starts.
lua_case(ptr_bad_clicks
  EXIT 2
  ARGS --clicks 30:300
  EXPECT "--clicks: bad click entry \"30:300\" \\(expected FRAME:X,Y\\)"
  FORBID "InitLuaEngine!")
# A bad drag entry stops the run the same way.
lua_case(ptr_bad_drags
  EXIT 2
  ARGS --drags "30:300,400>300"
  EXPECT "--drags: bad drag entry \"30:300,400>300\""
  FORBID "InitLuaEngine!")
# Input scripts add for the next frame, and a drag from the command line.
lua_case(ui_scripted_input
  ARGS --editor --drags "60:300,400>350,400:5" --fail-on-error -- ui_scripted_input 60 300 400
  EXPECT "${PASSED} ui_scripted_input"
  FORBID "CHECK FAILED")
