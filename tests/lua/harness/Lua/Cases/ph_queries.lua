-- Physics from scripts: colliders made with AddComponent, the queries with their out results
-- as extra returns, Ray and Bounds values, masks, and a body that falls under gravity.
return function(Test)
    local function box(name, pos, size, layer)
        local go = GameObject.New(name)
        go.transform.position = pos
        go.layer = layer or 0
        local b = go:AddComponent(BoxCollider)
        b.size = size
        return b
    end
    local wall = box("PhWall", Vector3.New(0, 0, 10), Vector3.New(4, 4, 2), 16)
    box("PhEnemyA", Vector3.New(3, 0, 0), Vector3.New(1, 1, 1), 12)
    box("PhEnemyB", Vector3.New(6, 0, 0), Vector3.New(1, 1, 1), 12)

    local ray = Ray.New(Vector3.New(0, 0, 0), Vector3.New(0, 0, 5))
    Test.Near(ray.direction.z, 1, 1e-6, "Ray.New normalises the direction")
    local ok, hit = Physics.Raycast(ray)
    Test.Eq(ok, true, "the ray hits the wall")
    Test.Eq(hit and hit.collider.name, "PhWall", "hit.collider")
    Test.Near(hit and hit.distance or -1, 9, 1e-3, "hit.distance")
    Test.Eq(hit and hit.transform == wall.transform, true, "hit.transform")
    Test.Near(hit and hit.normal.z or 0, -1, 1e-3, "hit.normal")
    local miss, none = Physics.Raycast(Vector3.New(0, 0, 0), Vector3.New(0, 0, 1), 100, 4096)
    Test.Eq(miss, false, "layer 12 is not on the ray")
    Test.Eq(none, nil, "no hit record on a miss")
    Test.Eq((Physics.Raycast(ray, 5)), false, "maxDistance stops short of the wall")

    local sweep = Physics.BoxCastAll(Vector3.New(0, 0, 0), Vector3.New(0.25, 0.25, 0.25), Vector3.New(1, 0, 0))
    Test.Eq(#sweep, 2, "the box sweep meets both enemies")
    Test.Eq(sweep[1] and sweep[1].collider.name, "PhEnemyA", "nearest first")
    Test.Near(sweep[1] and sweep[1].distance or -1, 2.25, 0.02, "first sweep distance")
    local near = Physics.OverlapSphere(Vector3.New(3, 0, 0), 1, 4096)
    Test.Eq(#near, 1, "OverlapSphere with a mask")

    local b = wall.bounds
    Test.Near(b.size.x, 4, 1e-4, "collider bounds size")
    Test.Eq(b:Contains(Vector3.New(1, 1, 10)), true, "Bounds:Contains")
    local bb = Bounds.New(Vector3.New(0, 0, 0), Vector3.New(2, 2, 2))
    bb:Encapsulate(Vector3.New(3, 0, 0))
    Test.Near(bb.max.x, 3, 1e-6, "Bounds:Encapsulate")

    local ball = GameObject.New("PhBall")
    ball.transform.position = Vector3.New(0, 50, 0)
    ball:AddComponent(SphereCollider)
    local rb = ball:AddComponent(Rigidbody)
    rb:AddForce(Vector3.New(0, 5, 0), ForceMode.VelocityChange)
    local start = Time.fixedTime
    Test.EachFrame(30, nil, function()
        local t = Time.fixedTime - start
        local n = math.floor(t / Time.fixedDeltaTime + 0.5)
        local dt = Time.fixedDeltaTime
        local y = 50 + n * dt * 5 - 9.81 * dt * dt * n * (n + 1) / 2
        Test.Check(n > 10, "fixed steps ran: " .. n)
        Test.Near(ball.transform.position.y, y, 0.01, "the ball follows the fall formula")
        Test.Finish()
    end)
end
