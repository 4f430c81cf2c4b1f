# Effects from scripts: the placement grid, a line between two objects, the flying-sprite emitter.
# The refused grid size is an error line, so errors do not fail this run.
lua_case(ef_grid_sprites
  ARGS --editor -- ef_grid_sprites
  EXPECT "city size wrong!!3\\*2!=5" "${PASSED} ef_grid_sprites"
  FORBID "CHECK FAILED")
