// Tells the plug-in's own work from the host's, for tests that replace malloc
// and must know whose request each call is.
#pragma once

#include "hostsim/host.h"

namespace test_support {

// Swaps the host's table slots and the writers the plug-in registered in
// `host` for forwarders that note, on the calling thread, when a writer runs
// and when the host works inside one of its table functions.  One host at a
// time: the forwarders keep the slots they replaced per slot, not per host.
void WatchPluginWork(hostsim::Host& host);

// True while a writer runs on this thread and the host is not at work inside
// a table function it called: what happens then is the plug-in's own doing.
bool PluginAtWork();

}  // namespace test_support
