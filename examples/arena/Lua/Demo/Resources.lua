-- Act: resources. Reads the resource map and the bundle manifest that the content tool built,
-- loads templates, a text table and a sound from bundles (at once and through the
-- asynchronous pipeline), shows the bundle cache, changes to the arena scene from its bundle
-- and shows the cache again.
local Resources = { title = "Resources" }

local function dump(report, when)
    local text = ResourceCache.DumpCacheInfo()
    if text == "" then
        report("cache %s: empty", when)
        return
    end
    report("cache %s (%d bundles):", when, ResourceCache.GetCacheCount())
    for line in string.gmatch(text, "([^\n]+)\n") do
        report("  %s", line)
    end
end

function Resources.Run(report, done)
    local rh = ResourceHelper.GetInstance()
    if not rh:UseReleaseResource() then
        report("editor mode: assets are not read from bundles; act skipped")
        done("skipped in editor mode")
        return
    end
    local ok, err = pcall(function() return rh:Setup() end)
    if not ok then
        report("no bundles installed under %s (%s); act skipped", PathUtils.assetBundleRoot, tostring(err))
        done("skipped: no bundles installed")
        return
    end
    report("resource map and manifest read from %s", PathUtils.assetBundleRoot)
    dump(report, "before loading")

    -- Assets that arrived, for the act's result line.
    local loaded = 0
    local function got(asset)
        if asset then loaded = loaded + 1 end
        return asset
    end
    local soldier = rh:LoadSceneObject("Assets/Prefabs/Units/Soldier.prefab", nil)
    local crate = rh:LoadSceneObject("Assets/Prefabs/Props/Crate.prefab", Vector3.New(3, 0, 4), Quaternion.New(0, 0, 0, 1), nil)
    got(soldier)
    got(crate)
    report("instantiated %s and %s (each holds its bundle through a ResourceNode)",
        soldier and soldier.name or "nothing", crate and crate.name or "nothing")
    local names = rh:LoadTextAssetToDic("Assets/Data/Names.txt")
    if names and names.arena then loaded = loaded + 1 end
    report("text table: arena \"%s\", boss \"%s\"", tostring(names.arena), tostring(names.boss))
    -- A load without a node leaves the reference with the caller: give it back.
    rh:RemoveRefWithResPath("Assets/Data/Names.txt")

    local pending = 2
    local function arrived()
        pending = pending - 1
        if pending > 0 then return end
        dump(report, "before the scene change")
        local lastProgress = -1
        SceneLoader.LoadSceneAsync("Arena", function()
            local ground = GameObject.Find("Ground")
            report("scene Arena loaded from its bundle (Ground %s)", ground and "present" or "missing")
            SceneEffectManager.Reset()
            SceneEffectManager.RefreshByCenterPos(Vector3.New(0, 0, 0))
            local shown = {}
            for _, name in ipairs({ "Torch_Near", "Torch_Mid", "Dust_Far" }) do
                local fx = GameObject.Find("Model/effect/" .. name)
                shown[#shown + 1] = string.format("%s %s", name, fx and "shown" or "hidden")
            end
            report("effects within %.0f units of the centre: %s", SceneEffectManager.hideObjectDistance,
                table.concat(shown, ", "))
            dump(report, "after the scene change")
            done(string.format("%d assets from bundles, scene Arena %s, %d bundles cached", loaded,
                ground and "loaded" or "MISSING", ResourceCache.GetCacheCount()))
        end, function(progress)
            if progress >= 1 and lastProgress < 1 then report("scene load progress reached %.0f%%", progress * 100) end
            lastProgress = progress
        end)
    end
    rh:LoadSceneObjectAsync("Assets/Prefabs/Units/Archer.prefab", true, function(archer)
        report("asynchronously instantiated %s", got(archer) and archer.name or "nothing")
        arrived()
    end)
    rh:LoadObjectAsync("Assets/Audio/hit.wav", function(clip, bundle)
        got(clip)
        report("asynchronously loaded the clip %s from %s: %.2f s, %d Hz", clip.name, bundle.name, clip.length,
            clip.frequency)
        rh:RemoveRefWithResPath("Assets/Audio/hit.wav")
        arrived()
    end)
end

return Resources
