# The server connection seen from the scripts of a booted game (no server: port 1 on loopback
# has no listener). Real time: the refusal comes from the socket threads, which simulated frames
# would outrun.
lua_case(nw_connection
  ARGS --editor --realtime --fail-on-error -- nw_connection 127.0.0.1 1
  EXPECT "Can not find connect:nowhere:1" "Connect to->127.0.0.1:1" "${PASSED} nw_connection"
  FORBID "CHECK FAILED")
