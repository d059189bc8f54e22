import { type ReactNode, useContext, useEffect } from "react";
import {
  createPath,
  type Path,
  UNSAFE_NavigationContext as NavigationContext,
  useLocation,
  useNavigate,
} from "react-router-dom";

import { useAuth } from "../context/AuthContext";

/**
 * Where the router's history stands at this moment, which can be ahead of the location being
 * rendered; null for a navigator that does not tell (the router's own histories all do).
 */
function currentPathOf(navigator: object): string | null {
  if (!("location" in navigator)) return null;
  return createPath(navigator.location as Path);
}

/**
 * Sends the view to `to`, but only while the history is still at the location this redirect was
 * decided for. The redirect runs after the render that decided it; a route opened in between
 * (typed or clicked while the app starts) has moved the history on and wins.
 */
function Redirect({ to, replace = false }: { to: string; replace?: boolean }) {
  const decidedFor = createPath(useLocation());
  const { navigator } = useContext(NavigationContext);
  const navigate = useNavigate();

  useEffect(() => {
    const current = currentPathOf(navigator);
    if (current !== null && current !== decidedFor) return;
    navigate(to, { replace });
  }, [decidedFor, navigator, navigate, to, replace]);

  return null;
}

/** Shows its view to a signed-in user; anyone else goes to "/" in a new history entry. */
export function RequireAuth({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  return user ? children : <Redirect to="/" />;
}

/** "/": the feed for a signed-in user, the sign-in view otherwise, replacing the entry. */
export function HomeRedirect() {
  const { user } = useAuth();
  return <Redirect to={user ? "/feed" : "/login"} replace />;
}
