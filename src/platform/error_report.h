// The report of an error that ends the run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/exceptions.h"

namespace skinslice {

// The first part of the report: "Exception %s in module %s at %08X.\r\n%s%s\r\n" with the class
// name, the module, the address, the message and "." unless the message is empty or ends with ".".
std::string FormatErrorReport(const std::string& class_name, const std::string& module, uint32_t address,
                              const std::string& message);

// The executable's file name without its directory.
std::string ModuleName();

// Offset of a code address from the load address of the module that holds it (0 when unknown).
uint32_t ModuleOffset(const void* address);

// Flushes standard output, then writes the report of error to standard error, followed by a
// separate final "\r\n".
void WriteErrorReport(const Exception& error);

}  // namespace skinslice
