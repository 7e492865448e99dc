#pragma once

// While it lives, the calling thread meets file permissions as an ordinary user does: the
// superuser's power to read and search any folder is set aside (its effective capabilities
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH), and given back at the end. For a process
// without those powers it changes nothing. Only the calling thread is affected.
class UserPermissions {
public:
  UserPermissions();
  ~UserPermissions();
  UserPermissions(const UserPermissions &) = delete;
  UserPermissions &operator=(const UserPermissions &) = delete;

  // Whether the powers could be set aside (or were never held).
  bool inForce() const { return m_inForce; }

private:
  bool m_inForce = false;
  unsigned m_effective = 0;
};
