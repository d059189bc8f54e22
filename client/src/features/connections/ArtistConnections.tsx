import { useNavigate, useParams } from "react-router-dom";

import { useLoad } from "../../hooks/useLoad";
import {
  type Connection,
  type ConnectionType,
  isConnectionType,
  readConnections,
} from "../../services/connections";

import "./ArtistConnections.css";

const kHeadings: Record<ConnectionType, string> = {
  fans: "Fans",
  fan_of: "Fan Of",
  followers: "Followers",
  following: "Following",
};

const kDefaultProfile = "/default-profile.png";

async function loadConnections(owner: string, type: ConnectionType): Promise<Connection[]> {
  try {
    return await readConnections(owner, type);
  } catch (error) {
    console.error("❌ Fehler beim Laden der Verbindungen:", error);
    return [];
  }
}

/** The people behind one of a user's relationship counts; each entry opens their profile. */
export default function ArtistConnections() {
  const { id = "", type = "" } = useParams();
  const navigate = useNavigate();
  const known = isConnectionType(type) ? type : null;
  // An unknown list names no collection, so nothing is read for it.
  const [people] = useLoad(`${id}/${type}`, () =>
    known === null ? Promise.resolve([]) : loadConnections(id, known),
  );

  return (
    <div className="connections">
      <button type="button" className="connections-back" onClick={() => navigate(-1)}>
        Back
      </button>
      <h1>{known === null ? "Connections" : kHeadings[known]}</h1>
      {people?.length === 0 && <p>Keine Benutzer gefunden.</p>}
      {people !== undefined && people.length > 0 && (
        <ul className="connections-list">
          {people.map((person) => (
            <li key={person.uid}>
              <button
                type="button"
                className="connections-entry"
                onClick={() => navigate(`/user/${person.uid}`)}
              >
                <img
                  className="connections-picture"
                  src={person.profileImageURL || kDefaultProfile}
                  alt=""
                  width={60}
                  height={60}
                />
                <span>{person.name}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
