// Probes of the host: build tools, the running kernel's headers, the
// processor architecture and a 32-bit C library.
#include "misc_host_probes.h"

#include <sys/utsname.h>

#include <cstring>
#include <string>

#include "misc.h"

bool is_x86_64_machine(const char *machine) {
  return machine != nullptr && std::strcmp(machine, "x86_64") == 0;
}

namespace {
// Lists the linker cache's libc entries, takes the path after "=>" of each
// and asks file(1), following links, whether any is a 32-bit ELF file.
constexpr char kIa32TestCommand[] =
    "PATH=/sbin:/usr/sbin${PATH:+:$PATH} ;  file -L "
    "`ldconfig -p | grep \"/libc\\.so\" | sed -e 's/^.* => //'`"
    " 2>/dev/null | grep -q 'ELF 32-bit'";

bool machine_is_x86_64() {
  struct utsname host;
  return uname(&host) == 0 && is_x86_64_machine(host.machine);
}
}  // namespace

int check_make(void) { return execCmd("type make 2>&1") == 0 ? 1 : 0; }

int check_gcc(void) { return execCmd("type gcc 2>&1") == 0 ? 1 : 0; }

int check_kernel_sources(void) {
  struct utsname host;
  if (uname(&host) != 0) return 0;
  const std::string release = host.release;
  const std::string candidates[] = {
      "/lib/modules/" + release + "/build/include/linux/version.h",
      "/usr/src/linux-" + release + "/include/linux/version.h",
  };
  for (const std::string &header : candidates) {
    write_log("check kernel %s\n", header.c_str());
    if (check_file(header.c_str()) == 0) return 1;
    write_log("check kernel %s not found\n", header.c_str());
  }
  return 0;
}

int arch_x86_64(void) { return machine_is_x86_64() ? 1 : 0; }

int check_ia32_support(void) { return execCmd(kIa32TestCommand); }

int check_debian_x64(void) {
  if (check_file("/etc/lsb-release") != 0) return 1;
  return machine_is_x86_64() ? 0 : 1;
}
