#pragma once

#include <QString>
#include <exception>

namespace fluzz {

// The one sink of caught errors: writes "錯誤: " + the error's text under the log name
// "ErrorRecord", with the stack trace when one is given. Only logs; never throws.
void recordError(const QString& error, const QString& stackTrace = {}) noexcept;
void recordError(const std::exception& error, const QString& stackTrace = {}) noexcept;
void recordError(std::exception_ptr error, const QString& stackTrace = {}) noexcept;

// The text of an exception in flight, for messages ("unknown error" for non-std exceptions).
QString errorText(std::exception_ptr error) noexcept;

}  // namespace fluzz
