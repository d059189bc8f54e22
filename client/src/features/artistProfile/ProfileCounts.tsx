import { Fragment } from "react";
import { Link } from "react-router-dom";

import type { ConnectionCounts, ConnectionType } from "../../services/connections";

/** A count that could not be read shows as a dash, not as a made-up zero. */
function countText(counts: ConnectionCounts | null, type: ConnectionType): string {
  return counts === null ? "–" : String(counts[type]);
}

function connectionsPath(ownerId: string, type: ConnectionType): string {
  return `/connections/${ownerId}/${type}`;
}

const kTiles: { type: ConnectionType; label: string }[] = [
  { type: "fans", label: "Fans" },
  { type: "fan_of", label: "Fan Of" },
  { type: "followers", label: "Followers" },
  { type: "following", label: "Following" },
];

interface CountsProps {
  ownerId: string;
  counts: ConnectionCounts | null;
}

/** The narrow layout's four tiles, each opening its connections list. */
export function CountTiles({ ownerId, counts }: CountsProps) {
  return (
    <nav className="artist-count-tiles" aria-label="Connections">
      {kTiles.map(({ type, label }) => (
        <Link key={type} className="artist-count-tile" to={connectionsPath(ownerId, type)}>
          <strong>{countText(counts, type)}</strong>
          <span>{label}</span>
        </Link>
      ))}
    </nav>
  );
}

interface IdentityLineProps extends CountsProps {
  genre: string;
  /** The wide layout has no tiles, so its counts open the connections lists themselves. */
  linked: boolean;
}

/** "{genre} • {followers} Followers • {fans} Fans", and in the wide layout the other two counts. */
export function IdentityLine({ ownerId, counts, genre, linked }: IdentityLineProps) {
  const count = (type: ConnectionType, label: string) => {
    const text = `${countText(counts, type)} ${label}`;
    return linked ? <Link to={connectionsPath(ownerId, type)}>{text}</Link> : text;
  };
  const parts = [
    ...(genre === "" ? [] : [genre]),
    count("followers", "Followers"),
    count("fans", "Fans"),
  ];
  return (
    <>
      <p className="artist-identity">
        {parts.map((part, index) => (
          <Fragment key={index}>
            {index > 0 && " • "}
            {part}
          </Fragment>
        ))}
      </p>
      {linked && (
        <p className="artist-identity artist-identity-more">
          {count("following", "Following")}
          {" • "}
          {count("fan_of", "Fan Of")}
        </p>
      )}
    </>
  );
}
