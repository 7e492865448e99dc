/*
 * Reads the thread's capabilities through the raw capget and capset calls. The constructor clears
 * the two folder-reading powers from the effective set, and the destructor gives back only the
 * powers it cleared.
 */
#include "userpermissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned readAnyFolder = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The thread's capabilities; the two powers are in the first of the two words.
struct Capabilities {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};

  bool get() { return syscall(SYS_capget, &header, data) == 0; }
  bool set() { return syscall(SYS_capset, &header, data) == 0; }
};

} // namespace

UserPermissions::UserPermissions() {
  Capabilities caps;
  if (!caps.get())
    return;
  m_effective = caps.data[0].effective & readAnyFolder;
  caps.data[0].effective &= ~readAnyFolder;
  // When neither power was held there is nothing to clear and no set call is made; when the set
  // call fails, m_effective is zeroed, so the destructor gives nothing back.
  m_inForce = m_effective == 0 || caps.set();
  if (!m_inForce)
    m_effective = 0;
}

UserPermissions::~UserPermissions() {
  Capabilities caps;
  if (m_effective == 0 || !caps.get())
    return;
  caps.data[0].effective |= m_effective;
  caps.set();
}
