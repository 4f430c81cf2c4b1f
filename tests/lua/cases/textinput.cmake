# A focused text field of the start scene's event system silences the keyboard relay.
lua_case(text_input_focus
  ARGS --editor --keys 12:H,13:I,14:F3,15:Return,17:Q --fail-on-error -- textinput
  EXPECT "${PASSED} textinput"
  FORBID "CHECK FAILED")
