#pragma once
// Rewrites the stored records of a saved type library's dispinterfaces the way
// widl and MIDL store them.
//
// ICreateTypeLib2 stores a dispinterface with IDispatch as its stored base and
// a function table of IDispatch's seven pointers plus its own. Readers then
// count IDispatch's members as the dispinterface's own (Wine's oleaut32
// reports 8 functions for a one-event interface and hands out QueryInterface
// as function 0), and importers generate events for Invoke and its siblings.
// The writer API can set neither value, so they are patched in the saved file:
// the table size becomes that of the dispinterface's own functions, and the
// stored base goes; readers still see IDispatch as its implemented interface.
#include "generators/typelib_writer/type_library_writer.h"

#include <span>
#include <string>

namespace tav::generators {

struct dispinterface_record {
    unsigned index;      // in the library's type order
    unsigned functions;  // its own, without IDispatch's
};

// Throws write_error when the file is not a type library whose records are
// laid out as the writer leaves them.
void store_dispinterfaces_as_their_own(const std::wstring& path, std::span<const dispinterface_record> records,
                                       unsigned pointer_size);

}  // namespace tav::generators
