# Hot update through UpdateManager from the scripts: digests checked before files go in place.
# The refused file logs an error, so this case runs without --fail-on-error.
lua_case(up_download
  ARGS --editor -- up_download
  EXPECT "Lua/Bad.lua failed its MD5 check: expected [0-9a-f]+, got [0-9a-f]+" "${PASSED} up_download"
  FORBID "CHECK FAILED")
