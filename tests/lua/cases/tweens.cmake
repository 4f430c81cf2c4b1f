# Tweens from scripts: a number tween, a transform move, a delayed call, a sequence and
# GameHelper.DONumber, checked at known frames of simulated time.
lua_case(tweens
  ARGS --editor --fail-on-error -- tweens
  EXPECT "${PASSED} tweens")
