// The dialog that asks the user for a device permission: "Allow" or "Deny".
#pragma once

#include <functional>
#include <optional>

#include "permission_question.h"
#include "webkit_compat.h"

namespace lyravine::host {

// Called once when the dialog goes away: true for "Allow", false for "Deny", nothing when it
// closed without an answer (Escape, its close button, or its parent window going away).
using PermissionAnswered = std::function<void(std::optional<bool> answer)>;

// Shows `question` in a dialog, modal over `parent` (which may be null), and returns it. The
// dialog destroys itself once answered; destroying it earlier reports no answer.
GtkWidget* AskPermission(GtkWindow* parent, const PermissionQuestion& question,
                         PermissionAnswered on_answered);

}  // namespace lyravine::host
