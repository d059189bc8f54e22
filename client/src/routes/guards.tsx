import type { ReactNode } from "react";
import { Navigate } from "react-router-dom";

import { useAuth } from "../context/AuthContext";

/** Shows its view to a signed-in user; anyone else goes to "/" in a new history entry. */
export function RequireAuth({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  return user ? children : <Navigate to="/" />;
}

/** "/": the feed for a signed-in user, the sign-in view otherwise, replacing the entry. */
export function HomeRedirect() {
  const { user } = useAuth();
  return <Navigate to={user ? "/feed" : "/login"} replace />;
}
