#pragma once
// Simulated time runs frames as fast as the machine allows, far ahead of real background
// work. This registers the install and update classes' work with engine::BackgroundWork
// ("Zip": lists being read; "UpdateManager": downloads and their events), so that while
// they have work in flight each simulated frame lets a millisecond of real time pass and a
// batch run sees unpacking and downloads finish within a few frames instead of racing past
// them. Real-time runs are not touched. Calling it again changes nothing.
void InstallSimulatedTimeWait();
