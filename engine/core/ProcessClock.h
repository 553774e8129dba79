#pragma once
// How long this process has been running, for the run report's start-up times. On Linux the
// count starts when the kernel made the process, so loading the executable and its libraries
// is counted too; where /proc cannot tell (a browser build), it starts at the top of main(),
// which calls MarkMainStart() first thing.
namespace shardshot::ProcessClock {

/// Notes the fallback start; call once, first thing in main().
void MarkMainStart();
/// Milliseconds since the process started (the kernel's start time when it is known).
double MsSinceStart();
/// Whether MsSinceStart() counts from the kernel's start time rather than main().
bool CountsFromKernelStart();

}  // namespace shardshot::ProcessClock
