-- Act: audio. The audio manager plays the arena's theme on music channel 0 with a next-track
-- callback (so it plays once and reports its length at once), fades it in over 3 s, then sets
-- the music volume to 50%; three hits of one clip in one frame meet the per-clip limit of 2,
-- and after the finished ones are collected the clip plays again from the same pool. The act
-- hears through a listener of its own and removes it when the theme has ended.
local Audio = { title = "Audio" }

local MUSIC = "Assets/Audio/Music/arena_theme.wav"
local HIT = "Assets/Audio/hit.wav"
-- A theme that has not ended by then will not: report it rather than hang the run.
local GIVE_UP_SECONDS = 10

function Audio.Run(report, done)
    local am = AudioManager.GetInstance()
    local gm = GameManager.GetInstance()
    local ears = GameObject.New("AudioActListener")
    ears:AddComponent(AudioListener)

    local started = Time.unscaledTime
    local length, fadeStart, volume, played, refused, again, poolBefore, poolAfter
    local phase = "loading"
    local watch
    local function finish(result)
        gm:RemoveUpdateDelegate(watch)
        Object.Destroy(ears)
        done(result)
    end
    local function running()
        return am.clipRunningCount[HIT] or 0
    end

    am:PlayBGM(0, MUSIC, function(seconds)
        length = seconds
        fadeStart = Time.unscaledTime
        report("PlayBGM(0, %s): next-track callback at once with %.1f s; fading in over 3 s", MUSIC, seconds)
        phase = "fading"
    end)

    watch = function()
        local now = Time.unscaledTime - started
        if phase == "fading" and Time.unscaledTime - fadeStart >= 3.05 then
            am:SetMusicVolume(50)
            volume = am:GetMusicVolume()
            report("after the fade: SetMusicVolume(50) gives %.3f (0.5 x 0.75)", volume)
            -- Three of one clip in one frame: the per-clip limit lets two through.
            local before = running()
            for _ = 1, 3 do am:PlayAudio3D(HIT, Vector3.New(3, 0, 4)) end
            played = running() - before
            refused = 3 - played
            poolBefore = am.poolCount
            report("three %s 3D plays in one frame: %d played, %d refused", HIT, played, refused)
            phase = "hits"
        elseif phase == "hits" and running() == 0 then
            -- The finished hits were collected by the manager's Update: the clip plays again.
            am:PlayAudio3D(HIT, Vector3.New(-3, 0, 4))
            again = running()
            poolAfter = am.poolCount
            report("after an Update: played again (%d running), pool of %d sources before and %d after",
                again, poolBefore, poolAfter)
            phase = "theme"
        elseif phase == "theme" then
            local channel = GameObject.Find("Audios/AudioBGM0")
            local source = channel and channel:GetComponent(AudioSource)
            if source and not source.isPlaying then
                report("the theme played once and ended after %.1f s", now)
                finish(string.format("music %.1f s, %.3f at 50%%, 3D %d of 3", length, volume, played))
                return
            end
        end
        if now > GIVE_UP_SECONDS then
            report("still in phase %s after %d s; act ended", phase, GIVE_UP_SECONDS)
            finish("did not finish: " .. phase)
        end
    end
    gm:AddUpdateDelegate(watch)
end

return Audio
