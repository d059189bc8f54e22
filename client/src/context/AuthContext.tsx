import { createContext, type ReactNode, useContext, useEffect, useState } from "react";

import { type Account, onSessionChange } from "../services/session";

export interface AuthState {
  user: Account | null;
  /** False until the service has reported the first authentication state. */
  ready: boolean;
}

const AuthContext = createContext<AuthState>({ user: null, ready: false });

/** Holds the signed-in user; renders nothing until the first state is known. */
export function AuthProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<AuthState>({ user: null, ready: false });

  useEffect(
    () =>
      onSessionChange((user) => {
        // The uid only: tokens and e-mail addresses stay out of the console.
        if (user) console.log("AUTH STATE:", user.uid);
        else console.log("AUTH STATE:");
        setState({ user, ready: true });
      }),
    [],
  );

  if (!state.ready) return null;
  return <AuthContext.Provider value={state}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthState {
  return useContext(AuthContext);
}
