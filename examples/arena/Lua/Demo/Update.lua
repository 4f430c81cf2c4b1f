-- Act: install and hot update. Shows what the first-run unpacking left in the version root,
-- then fetches one changed file through UpdateManager from the content server that run.sh
-- starts (its URL in the environment variable PENNACREST_CONTENT_URL).
local Update = { title = "Update" }

local function readFile(path)
    local f = io.open(path, "rb")
    if not f then return nil end
    local text = f:read("*a")
    f:close()
    return text
end

local function count(list)
    local n = 0
    for _ in pairs(list or {}) do n = n + 1 end
    return n
end

function Update.Run(report, done)
    local root = PathUtils.versoinRoot
    local installed = readFile(root .. "zip.json")
    local install
    if Zip.decompressCurrentSize > 0 then
        report("first run: unpacked %d bytes of the packaged archives into the version root", Zip.decompressCurrentSize)
        install = string.format("unpacked %d bytes", Zip.decompressCurrentSize)
    elseif installed then
        report("packaged archives already unpacked (installed zip.json matches); nothing to do")
        install = "already installed"
    else
        report("no packaged content unpacked (editor or desktop run)")
        install = "nothing unpacked"
    end
    local version = readFile(root .. "version.json") or ""
    local ok, record = pcall(function() return require("cjson").decode(version) end)
    if not ok then record = nil end
    if not record then
        report("no version.json in the version root; hot update skipped")
        done(install .. "; no version.json, no update")
        return
    end
    report("content version %s, %d file(s) listed for update", tostring(record.version), count(record.files))

    local server = os.getenv("PENNACREST_CONTENT_URL")
    if not server or server == "" then
        report("no content server (set PENNACREST_CONTENT_URL); hot update skipped")
        done(install .. "; no content server, no update")
        return
    end
    if server:sub(-1) ~= "/" then server = server .. "/" end

    local relative = "Data/Notice.txt"
    local entry = record.files[relative]
    local finished = false
    local progressReports = 0
    local function finish(result)
        if finished then return end
        finished = true
        done(install .. "; " .. result)
    end
    local um = UpdateManager.GetInstance()
    um:Init(
        function(text) progressReports = progressReports + 1 end,
        function(text)
            report("update message: %s", text)
            finish("update failed: " .. text)
        end,
        function(text)
            local path, md5, size = text:match("^(.-)|(.-)|(.-)$")
            local body = readFile(root .. path) or ""
            local ok = GameHelper.GetMD5(body) == md5 and #body == tonumber(size)
            report("downloaded %s (%d bytes, %d progress report(s)), digest %s", path, #body, progressReports,
                ok and "matches" or "DIFFERS")
            report("it says: %s", (body:gsub("%s+$", "")))
            finish(string.format("1 file, %d bytes, digest %s", #body, ok and "ok" or "DIFFERS"))
        end)
    um:BeginDownload(server .. relative, root .. relative, relative, entry.md5, entry.size)
    report("requested %s from %s", relative, server)
end

return Update
