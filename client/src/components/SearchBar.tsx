interface SearchBarProps {
  value: string;
  onChange(text: string): void;
  placeholder?: string;
  className?: string;
}

/** One text field that shows the owner's text and reports every change of it. */
export function SearchBar({
  value,
  onChange,
  placeholder = "Search beats...",
  className = "search-bar",
}: SearchBarProps) {
  return (
    <input
      type="search"
      className={className}
      value={value}
      placeholder={placeholder}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}
