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
