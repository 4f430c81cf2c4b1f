-- Act: where the game's files live, a save enciphered on disk and read back, and a pooled
-- scene object handed out, released and handed out again.
local cjson = require("cjson")

local Platform = { title = "Platform" }

local function reportRoots(report)
    local sdk = SDKInterface.GetInstance()
    report("version root %s", PathUtils.versoinRoot)
    report("bundles in %s", PathUtils.assetBundleRoot)
    report("saves in %s", PathUtils.saveDataPath)
    report("packaged zip.json at %s", PathUtils.ConvertToStreamingURL("zip.json"))
    report("permission answer %q, free disk %.0f bytes", sdk:GetPermission("all"), sdk:GetDiskFreeSpace(PathUtils.saveDataPath))
end

local function saveAndLoad(report)
    local save = { hero = "Warden", level = 7, gold = 1250, relics = { "ember", "tide" } }
    local text = cjson.encode(save)
    local path = PathUtils.saveDataPath .. "arena_save.dat"
    local ok, err = pcall(GameHelper.WriteFile, path, text, true)
    if not ok then
        -- Off Android the save folder is the version root, which exists once content is installed.
        report("cannot save in %s yet (%s); saving in the data root instead", PathUtils.saveDataPath, err)
        path = PathUtils.GetPersistentPath("arena_save.dat")
        GameHelper.WriteFile(path, text, true)
    end
    local raw = GameHelper.ReadFile(path, false)
    report("save written to %s: %d bytes of JSON became %d enciphered bytes (md5 %s)", path, #text, #raw,
        GameHelper.GetMD5(raw))
    report("plain text visible on disk: %s", raw:find("Warden", 1, true) and "yes" or "no")
    local back = cjson.decode(GameHelper.ReadFile(path, true))
    local same = back.hero == save.hero and back.level == save.level and back.gold == save.gold
        and #back.relics == #save.relics
    report("save read back: hero %s, level %d, gold %d, relics %s: %s", back.hero, back.level, back.gold,
        table.concat(back.relics, "+"), same and "identical" or "DIFFERENT")
    local token = GameHelper.EncryptUserDataStr("session=" .. save.hero)
    report("user-data token %s... deciphers to %q", token:sub(1, 16), GameHelper.DecryptUserDataStr(token))
    return string.format("save %d bytes, %d on disk, read back %s", #text, #raw, same and "identical" or "DIFFERENT")
end

local function pool(report)
    local template = GameObject.New("Coin")
    template:SetActive(false)
    local pools = ObjectPoolManager.GetInstance()
    local coins = pools:CreatePool("coins", template)
    local made = 0
    coins.onCreateCall = function() made = made + 1 end
    coins:SetCapacity(2, 8)
    local first = pools:Get("coins")
    first.userData = { value = 5 }
    first._go.transform.position = Vector3.New(3, 0, 4)
    pools:Release("coins", first)
    local again = pools:Get("coins")
    report("pool \"coins\": %d made up front; released %s comes back first: %s, carrying value %d",
        made, again._go.name, tostring(again == first), again.userData.value)
    report("idle objects live under %s; released coin kept its place (%.0f, %.0f, %.0f)",
        first._go.transform.parent.parent.name, again._go.transform.position.x, again._go.transform.position.y,
        again._go.transform.position.z)
    pools:Release("coins", again)
    pools:DestroyPool("coins")
    report("pool destroyed; lookup now gives %s", tostring(pools:GetPool("coins")))
    return string.format("pool reuse %s", again == first and "ok" or "FAILED")
end

function Platform.Run(report, done)
    reportRoots(report)
    local saved = saveAndLoad(report)
    local pooled = pool(report)
    done(saved .. "; " .. pooled)
end

return Platform
