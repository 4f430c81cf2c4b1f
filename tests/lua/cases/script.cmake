# The script host seen from the running game: component lookups by class, the main-thread queue.
lua_case(sc_components
  ARGS --editor -- sc_components
  EXPECT "\\[Lua\\] no component type given \\(nil\\)" "\\[Lua\\] not a component type: GameManager" "${PASSED} sc_components"
  FORBID "CHECK FAILED")
# A queued action raises on purpose, so this case runs without --fail-on-error.
lua_case(sc_queue
  ARGS --editor -- sc_queue
  EXPECT "deliberate error in a queued action" "${PASSED} sc_queue"
  FORBID "CHECK FAILED")
