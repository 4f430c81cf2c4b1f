#pragma once
// Simulated time runs frames as fast as the machine allows, far ahead of real background
// work. While the install and update classes have work in flight, each simulated frame lets
// a millisecond of real time pass, so a batch run sees unpacking and downloads finish within
// a few frames instead of racing past them. Real-time runs are not touched.
void InstallSimulatedTimeWait();
