// Checks that an action throws CZVMySQLDumpException with a given error number
// (and, for failed file operations, a given cause code).
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <optional>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"

namespace zvtest {

// Success when `action` throws CZVMySQLDumpException whose GetErrNumber is
// `errNumber` and, when `errCode` is given, whose GetErrCode is that code.
template <typename Action>
testing::AssertionResult ThrowsDumpError(Action&& action, int errNumber,
                                         std::optional<int> errCode = std::nullopt) {
  try {
    action();
  } catch (CZVMySQLDumpException& e) {
    if (e.GetErrNumber() != errNumber) {
      return testing::AssertionFailure()
             << "error number " << e.GetErrNumber() << ", expected " << errNumber;
    }
    if (errCode && e.GetErrCode() != *errCode) {
      return testing::AssertionFailure()
             << "error code " << e.GetErrCode() << ", expected " << *errCode;
    }
    return testing::AssertionSuccess();
  } catch (const std::exception& e) {
    return testing::AssertionFailure() << "threw std::exception: " << e.what();
  } catch (...) {
    return testing::AssertionFailure() << "threw something else";
  }
  return testing::AssertionFailure() << "nothing was thrown";
}

}  // namespace zvtest

// A driver error: error number `number` (the error code is -1).
#define EXPECT_DUMP_ERROR(statement, number) \
  EXPECT_TRUE(::zvtest::ThrowsDumpError([&] { statement; }, (number), -1))
// A failed file operation: error number -1 and cause `cause`.
#define EXPECT_DUMP_FILE_ERROR(statement, cause) \
  EXPECT_TRUE(::zvtest::ThrowsDumpError([&] { statement; }, -1, (cause)))
