#pragma once
// The Java side of a headless Android run: what the framework calls on the phone, answered
// from the host so that the Android variant boots without a Java virtual machine.
//   - the engine's player class with "currentActivity": an activity whose methods ("login",
//     "logout", "switchAccount", "addGameEvent", "IsInitSuccess", "getSDKInfo", "getIMEI",
//     "getObbPath") give neutral answers, "getObbPath" the folder ExpansionFileFolder();
//   - "com.HM.Hollowmere.PermissionTool" with the static field "sCurrentActivity" and the
//     static methods "CreateSDCardDir" (a folder of that name under `dataRoot`, created if
//     needed, returned with a trailing "/"; "" when it cannot be made) and "RestartGame"
//     (asks the engine to quit: a headless run has nothing to restart into);
//   - every class and method of the advertising and services SDK (mobrix::AllJavaCalls):
//     no result, "hasRewardedVideo" false, "getInstance" an object whose "loginSilently" does
//     nothing; nothing is ever sent back.
// Replaces whatever the bridge held before.
#include <string>

void InstallDefaultJavaSide(const std::string& dataRoot);

// Where a headless run keeps the expansion files: the packaged content folder itself, as a
// plain path (the packaged content path without its "file://" scheme).
std::string ExpansionFileFolder();
