# Maps and levels from scripts: level and map files, checks, a trigger area crossed by a walker.
# The broken file's refusal is an error line, so errors do not fail this run.
lua_case(mp_levels
  ARGS --editor -- mp_levels
  EXPECT "Failed to load \"broken.level.json\": m_events\\[0\\].m_triggerType: 2 is not one of" "${PASSED} mp_levels"
  FORBID "CHECK FAILED")
