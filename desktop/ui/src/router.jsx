import { createContext } from 'preact';
import { useContext, useEffect, useState } from 'preact/hooks';
import { pathFromHash } from './lib/routes.js';

const LocationContext = createContext(null);

// Hash-based navigation: the path is the part of the address after "#".
export function HashRouter({ children }) {
  const [path, setPath] = useState(() => pathFromHash(window.location.hash));
  useEffect(() => {
    const onChange = () => setPath(pathFromHash(window.location.hash));
    window.addEventListener('hashchange', onChange);
    return () => window.removeEventListener('hashchange', onChange);
  }, []);
  return <LocationContext.Provider value={path}>{children}</LocationContext.Provider>;
}

export function useLocationPath() {
  return useContext(LocationContext);
}

export function Link({ to, children, ...rest }) {
  return (
    <a href={`#${to}`} {...rest}>
      {children}
    </a>
  );
}
