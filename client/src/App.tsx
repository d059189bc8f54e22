import { useEffect, useState } from "react";
import { HashRouter } from "react-router-dom";

import { AccessGate } from "./features/gate/AccessGate";
import { PlayerSlot } from "./player/views/PlayerSlot";
import { AppRoutes } from "./routes/AppRoutes";
import { hasValidGrant, revokeAccess } from "./utils/accessGrant";
import { reloadAtRoot } from "./utils/pageReload";

/** The access gate in front of everything, then the routes with the player slot after them. */
export default function App() {
  const [unlocked] = useState(() => hasValidGrant(sessionStorage, Date.now()));

  useEffect(() => {
    if (!unlocked) revokeAccess(sessionStorage);
  }, [unlocked]);

  if (!unlocked) return <AccessGate onUnlock={reloadAtRoot} />;
  // Route changes render at once, never as a transition: a guard that sees the session end
  // must not render against a location that a pending navigation has already left.
  return (
    <HashRouter useTransitions={false}>
      <AppRoutes />
      <PlayerSlot />
    </HashRouter>
  );
}
