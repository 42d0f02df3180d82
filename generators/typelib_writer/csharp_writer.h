#pragma once
// The C# sources of the .NET interop assemblies, written from the library's
// description: the [ComImport] declarations (what a type library importer
// makes of the library), and the WinForms wrappers that host the controls.
#include "library/type_description.h"

#include <string>

namespace tav::generators {

// Namespace "tavlayer": the interfaces, the event interfaces and the classes.
std::string csharp_interop_text(const type_description::library& library);

// Namespace "tavlayer.WinForms": one AxHost subclass per class, typed members,
// a .NET Done event.
std::string csharp_winforms_text(const type_description::library& library);

}  // namespace tav::generators
