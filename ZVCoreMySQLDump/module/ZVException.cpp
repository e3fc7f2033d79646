/*
 * Gives the exception interface's virtual destructor its one definition in the library.
 */
#include "ZVCoreMySQLDump/module/ZVException.h"

CZVException::~CZVException() = default;
