// The access a file the program makes new is given (Tempmsg.$$$, the copy
// beside a message on another drive, Huemark.lck): full access for the
// running user, the local Administrators and SYSTEM, nothing inherited and
// nobody else. Null when the system cannot say who the user is; the file
// then gets its directory's default access.
#pragma once

#include <windows.h>

namespace dos {

SECURITY_ATTRIBUTES* OwnerOnlyAccess();

}  // namespace dos
