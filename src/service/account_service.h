#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class AccountService {
 public:
  AccountService() = default;
  AccountService(const AccountService&) = delete;
  AccountService& operator=(const AccountService&) = delete;
};

}  // namespace fluzz
