import { Link } from "react-router-dom";

import { type ConnectionCounts, kConnectionTypes } from "../../services/connections";

/** The four relationship counts, each opening its list. */
export function ProfileCounts({ uid, counts }: { uid: string; counts: ConnectionCounts }) {
  return (
    <nav className="profile-counts" aria-label="Connections">
      {kConnectionTypes.map((type) => (
        <Link key={type} className="profile-count" to={`/connections/${uid}/${type}`}>
          <strong>{counts[type]}</strong>
          <span>{type.replace("_", " ")}</span>
        </Link>
      ))}
    </nav>
  );
}
