# Interface classes from scripts: a canvas with an icon, a button and a label built and
# clicked from Lua, and their rectangles read back.
lua_case(ui_widgets
  ARGS --editor --fail-on-error -- ui_widgets
  EXPECT "${PASSED} ui_widgets"
  FORBID "CHECK FAILED")
# The game's buttons and listeners from script, clicked and dragged by the scripted pointer.
lua_case(ui_buttons_ex
  ARGS --editor --fail-on-error -- ui_buttons_ex
  EXPECT "${PASSED} ui_buttons_ex"
  FORBID "CHECK FAILED")
# Layout groups, fitters and elements from script, rebuilt at once and by the frame.
lua_case(ui_layout
  ARGS --editor --fail-on-error -- ui_layout
  EXPECT "${PASSED} ui_layout"
  FORBID "CHECK FAILED")
# Text generators, settings, vertices, vertex helpers and mesh effects from script.
lua_case(ui_text
  ARGS --editor --fail-on-error -- ui_text
  EXPECT "${PASSED} ui_text"
  FORBID "CHECK FAILED")
# The highlight mask, the small components and a canvas renderer's mesh from script.
lua_case(ui_small
  ARGS --editor --fail-on-error -- ui_small
  EXPECT "${PASSED} ui_small"
  FORBID "CHECK FAILED")
