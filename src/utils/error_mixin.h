#pragma once

#include <QString>
#include <map>
#include <optional>

namespace fluzz {

// The error state a view model mixes in: a text key of the constant-strings catalog ("" when
// there is no error; nullopt when the last error's code has no entry in the table) and the code.
// The owner implements `errorChanged()` to notify its listeners.
class ErrorMixin {
 public:
  using ErrorTable = std::map<int, QString>;

  virtual ~ErrorMixin() = default;

  const std::optional<QString>& errorMessage() const { return _errorMessage; }
  const std::optional<int>& errorCode() const { return _errorCode; }

  // `result` is an HttpResult (any outcome with an optional `error` whose `errorCode` is an
  // optional integer).
  template <typename Result>
  void handleError(const Result& result, const ErrorTable& table) {
    if (!result.error) {
      _errorMessage = QString();
      errorChanged();
      return;
    }
    handleErrorCode(result.error->errorCode, table);
  }

  void handleErrorCode(std::optional<int> code, const ErrorTable& table) {
    _errorCode = code;
    auto it = code ? table.find(*code) : table.end();
    _errorMessage = it == table.end() ? std::nullopt : std::optional<QString>(it->second);
    errorChanged();
  }

  void resetError() {
    _errorMessage = QString();
    _errorCode.reset();
    errorChanged();
  }

  // True when a dialog should be shown (a message or an unknown code).
  bool hasError() const { return !_errorMessage || !_errorMessage->isEmpty(); }

 protected:
  virtual void errorChanged() = 0;

 private:
  std::optional<QString> _errorMessage = QString();
  std::optional<int> _errorCode;
};

}  // namespace fluzz
