// The warning texts of the parameter checks, as the user reads them on a block and in the grid.
#pragma once

namespace checktexts
{

inline const char* const kConflict = "Another event exists which conflicts with this one";
inline const char* const kEmpty = "The parameter must not be empty";
inline const char* const kFieldNeverSet = "The field for the file is never set";
inline const char* const kNoFile = "The referenced file does not exist";
inline const char* const kBadFieldName =
    "Invalid name for a store field (or \"variable\"\nonly letters, digits and \"_\" can be used)";
inline const char* const kNotNumberOrName =
    "Not a valid number, and not a valid name for a store field";

} // namespace checktexts
