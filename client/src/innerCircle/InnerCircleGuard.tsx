import type { ReactNode } from "react";
import { Navigate, useLocation, useNavigate, useParams } from "react-router-dom";

import { useAuth } from "../context/AuthContext";

import { useInnerCircleAccess } from "./hooks/useInnerCircleAccess";
import "./components/InnerCircle.css";

/**
 * Shows an Inner Circle page to the artist and, while their support is premium, to the artist's
 * premium fans; a signed-out visitor goes to the sign-in view, which brings them back here.
 */
export function InnerCircleGuard({ children }: { children: ReactNode }) {
  const { artistId = "" } = useParams();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const access = useInnerCircleAccess(artistId, uid);

  if (uid === null) return <Navigate replace to={`/login?next=${encodeURIComponent(pathname)}`} />;
  if (access === "allowed") return children;
  return (
    <div className="ic-page">
      {access === "checking" ? (
        <p className="ic-guard">Checking access…</p>
      ) : (
        <div className="ic-guard">
          <h1>Premium only</h1>
          <p className="ic-subdued">Diese Inhalte sind nur für Premium Fans verfügbar.</p>
          <button
            type="button"
            className="ic-primary"
            onClick={() => navigate(`/user/${artistId}`)}
          >
            Zurück zum Artist
          </button>
        </div>
      )}
    </div>
  );
}
