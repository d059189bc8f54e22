import { type FormEvent, useState } from "react";

import { grantAccess, isGatePassword } from "../../utils/accessGrant";

import "./AccessGate.css";

interface AccessGateProps {
  /** Runs after a correct password has been granted; the app reloads itself there. */
  onUnlock: () => void;
}

/** Stands in front of the whole client until the access password is given. */
export function AccessGate({ onUnlock }: AccessGateProps) {
  const [entry, setEntry] = useState("");
  const [wrong, setWrong] = useState(false);

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    const env = import.meta.env;
    if (await isGatePassword(entry, env.VITE_GATE_PASSWORD_SALT, env.VITE_GATE_PASSWORD_SHA256)) {
      grantAccess(sessionStorage, Date.now());
      onUnlock();
    } else {
      setWrong(true);
    }
  }

  return (
    <div className="access-gate">
      <form onSubmit={submit}>
        <h2>Password protected</h2>
        <input
          type="password"
          placeholder="Enter Password"
          value={entry}
          onChange={(event) => setEntry(event.target.value)}
        />
        <button type="submit">Unlock</button>
      </form>
      {wrong && <p className="access-gate-error">❌ Wrong Password</p>}
    </div>
  );
}
