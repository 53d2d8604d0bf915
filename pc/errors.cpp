/*
 * Turns error numbers into message texts and raises them as exceptions. FailDos maps a DOS error
 * code to an ErrorCode and passes it to Fail, which throws a RuntimeError whose text comes from
 * ErrorMessage, so file failures and printer faults reach the program in the same form.
 */
#include "pc/errors.h"

#include "pc/dosfs.h"

namespace pc {

const char* ErrorMessage(ErrorCode code) {
  switch (code) {
    case ErrorCode::IllegalFunctionCall: return "Illegal function call";
    case ErrorCode::Overflow: return "Overflow";
    case ErrorCode::OutOfMemory: return "Out of memory";
    case ErrorCode::SubscriptOutOfRange: return "Subscript out of range";
    case ErrorCode::OutOfStringSpace: return "Out of string space";
    case ErrorCode::DeviceTimeout: return "Device timeout";
    case ErrorCode::DeviceFault: return "Device fault";
    case ErrorCode::OutOfPaper: return "Out of paper";
    case ErrorCode::BadFileNameOrNumber: return "Bad file name or number";
    case ErrorCode::FileNotFound: return "File not found";
    case ErrorCode::BadFileMode: return "Bad file mode";
    case ErrorCode::FileAlreadyOpen: return "File already open";
    case ErrorCode::DeviceIOError: return "Device I/O error";
    case ErrorCode::FileAlreadyExists: return "File already exists";
    case ErrorCode::DiskFull: return "Disk full";
    case ErrorCode::InputPastEnd: return "Input past end of file";
    case ErrorCode::BadRecordNumber: return "Bad record number";
    case ErrorCode::BadFileName: return "Bad file name";
    case ErrorCode::TooManyFiles: return "Too many files";
    case ErrorCode::PermissionDenied: return "Permission denied";
    case ErrorCode::DiskNotReady: return "Disk not ready";
    case ErrorCode::PathFileAccessError: return "Path/File access error";
    case ErrorCode::PathNotFound: return "Path not found";
  }
  // Reached only by a value that is no enumerator, such as one cast from a number. With no default
  // above, a compiler can warn when a new enumerator lacks its text.
  return "Unprintable error";
}

bool IsPrinterFault(ErrorCode code) {
  return code == ErrorCode::DeviceTimeout || code == ErrorCode::DeviceFault ||
         code == ErrorCode::OutOfPaper;
}

void Fail(ErrorCode code) { throw RuntimeError(code); }

void FailDos(uint16_t err) {
  // Cases need no break, since Fail throws and never returns. A code without a case, zero
  // included, becomes "Device I/O error", so callers test for success first, as Check does in
  // files.cpp.
  switch (err) {
    case doserr::kFileNotFound: Fail(ErrorCode::FileNotFound);
    case doserr::kPathNotFound:
    case doserr::kInvalidDrive: Fail(ErrorCode::PathNotFound);
    case doserr::kTooManyOpenFiles: Fail(ErrorCode::TooManyFiles);
    case doserr::kAccessDenied: Fail(ErrorCode::PermissionDenied);
    case doserr::kInvalidHandle: Fail(ErrorCode::BadFileNameOrNumber);
    case doserr::kOutOfPaper: Fail(ErrorCode::OutOfPaper);
    case doserr::kWriteFault: Fail(ErrorCode::DeviceFault);
    case doserr::kGeneralFailure: Fail(ErrorCode::DeviceTimeout);
    default: Fail(ErrorCode::DeviceIOError);
  }
}

}  // namespace pc
