#pragma once
// The application-wide caret colour: every text field draws its caret and selection in "#4E92FF".

namespace CustomField {

// Installs it for every text field made from now on (the start-up hooks call it once).
void install();

}  // namespace CustomField
