import { type FormEvent, useEffect, useState } from "react";
import { Link, useNavigate, useSearchParams } from "react-router-dom";

import { useAuth } from "../../context/AuthContext";
import { signIn } from "../../services/session";

import { internalRouteOf } from "./nextRoute";
import "./Login.css";

const kLoginFailed = "Login failed. Please re-check your input.";

export default function Login() {
  const { user } = useAuth();
  const navigate = useNavigate();
  // A guard's redirect names the route to return to after signing in.
  const destination = internalRouteOf(useSearchParams()[0].get("next")) ?? "/feed";
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [error, setError] = useState("");

  // A redirect, not a step of its own: the back button should not return to this view.
  useEffect(() => {
    if (user) navigate(destination, { replace: true });
  }, [user, navigate, destination]);

  async function handleSubmit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    setError("");
    try {
      await signIn(email, password);
      navigate(destination);
    } catch (failure) {
      // The line stays the same for every cause so that it never tells which input was wrong.
      console.error("Login failed:", failure instanceof Error ? failure.message : failure);
      setError(kLoginFailed);
    }
  }

  return (
    <div className="auth-page">
      <form className="auth-form" onSubmit={handleSubmit}>
        <h1>Login</h1>
        <input
          type="email"
          placeholder="E-Mail"
          autoComplete="email"
          required
          value={email}
          onChange={(event) => setEmail(event.target.value)}
        />
        <input
          type="password"
          placeholder="Passwort"
          autoComplete="current-password"
          required
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
        <div className="auth-buttons">
          <button type="submit">Login</button>
          <button type="button" className="auth-secondary" onClick={() => navigate("/register")}>
            Register
          </button>
        </div>
        {error && (
          <p className="auth-error" role="alert">
            {error}
          </p>
        )}
        <nav className="auth-links">
          <Link to="/terms">Terms of Use</Link>
          <Link to="/privacy-policy">Privacy Policies</Link>
        </nav>
      </form>
    </div>
  );
}
