# Physics from scripts: queries with extra results, Ray and Bounds, a falling body.
lua_case(ph_queries
  ARGS --editor --fail-on-error -- ph_queries
  EXPECT "${PASSED} ph_queries"
  FORBID "CHECK FAILED")
