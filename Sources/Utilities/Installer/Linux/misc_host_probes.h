// misc_host_probes.h - what the host probes decide from uname's facts.
#ifndef CVN_MISC_HOST_PROBES_H
#define CVN_MISC_HOST_PROBES_H

/// True when the machine name is exactly "x86_64" (not merely begins so).
bool is_x86_64_machine(const char *machine);

#endif  // CVN_MISC_HOST_PROBES_H
